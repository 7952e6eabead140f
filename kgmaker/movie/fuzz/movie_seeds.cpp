// Writes the seed inputs of the movie fuzz targets: movies laid out as the
// engine writes them (picture and sound tracks, a deleted track, a
// description, an author record, a preview). With "--mode" each file
// starts with movie_file_fuzz's mode byte, once plain and once inside a
// standalone program; without it the files are the movie bytes alone.
#include <cstdio>
#include <string>

#include "../tests/movie_builder.h"

namespace {

using namespace kg::movie;
using namespace kg::movie::testing;

Bytes Info(const char* author, const char* company) {
  MovieInfoRecord info;
  info.author = author;
  info.company = company;
  info.captionsShown = 1;
  return WriteInfoRecord(info);
}

void Write(const std::string& path, const Bytes& bytes, int mode) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return;
  if (mode >= 0) std::fputc(mode, f);
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  std::string dir = argv[1];
  bool withMode = argc > 2 && std::string(argv[2]) == "--mode";

  TestMovie both;
  both.flags = MOVIE_FLAG_PICTURE | MOVIE_FLAG_SOUND;
  both.length = 2400;
  both.width = 320;
  both.height = 200;
  both.items = {
      {DIR_THUMBNAIL, 1, Filler(300, 3)},
      {DIR_INITIAL_STATE, 2, Filler(400, 5)},
      {DIR_CLIP_HEADER, 3, Filler(102, 7), 0, 2400},
      {DIR_RECORD_STREAM, 4, Filler(900, 9)},
      {DIR_SOUND_FORMAT, 5, SoundFormat(11025, 8, 1, SOUND_NONE, 6), 0, 2400},
      {DIR_SOUND_DATA, 6, Filler(1200, 11)},
      {DIR_INFO, 7, Info("Anna Berg", "Mervo")},
  };

  TestMovie compressed = both;
  compressed.items[4] = {DIR_SOUND_FORMAT, 5, SoundFormat(11025, 4, 1, SOUND_IMA_ADPCM, 6), 0, 2400};

  TestMovie soundOnly;
  soundOnly.flags = MOVIE_FLAG_SOUND | MOVIE_FLAG_DESCRIPTION;
  soundOnly.magic = kMagicV1;
  soundOnly.length = 900;
  soundOnly.description = "Ljud till bilden";
  soundOnly.items = {
      {DIR_SOUND_FORMAT, 1, SoundFormat(22050, 16, 2, SOUND_NONE, 2), 100, 800},
      {DIR_SOUND_DATA, 2, Filler(700, 1)},
      {DIR_SOUND_FORMAT, 3, SoundFormat(22050, 16, 2, SOUND_NONE, 4), 1000, 300},
      {DIR_SOUND_DATA, 4, Filler(200, 2)},
  };

  TestMovie deleted = both;
  deleted.items[2].type = DIR_DELETED_CLIP_HEADER;
  deleted.items[1].type = DIR_DELETED_INITIAL_STATE;
  deleted.items[3].type = DIR_DELETED_RECORD_STREAM;
  deleted.items.push_back({DIR_PREVIEW, 8, Filler(250, 13)});

  const struct {
    const char* name;
    const TestMovie& movie;
  } movies[] = {{"both", both}, {"compressed", compressed}, {"sound", soundOnly}, {"deleted", deleted}};
  for (const auto& m : movies) {
    Bytes bytes = m.movie.Build();
    if (withMode) {
      Write(dir + "/" + m.name + ".movie", bytes, 0);
      Write(dir + "/" + m.name + ".program", bytes, 1);
    } else {
      Write(dir + "/" + m.name, bytes, -1);
    }
  }
  return 0;
}
