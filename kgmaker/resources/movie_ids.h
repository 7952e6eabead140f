// Resource ids of the movie engine.
#ifndef KGMAKER_MOVIE_IDS_H
#define KGMAKER_MOVIE_IDS_H

// Movie information texts.
#define IDS_BYTE 17
#define IDS_MINUTES 19
#define IDS_SECONDS 20
#define IDS_SOUND_AND_PICTURE 21
#define IDS_SOUND_ONLY 22
#define IDS_PICTURE_ONLY 23
#define IDS_SIZE_TIMES 24
#define IDS_PIXELS 25
#define IDS_STEREO 26
#define IDS_MONO 27
#define IDS_KHZ 28
#define IDS_BITS 29
#define IDS_NONE 222
#define IDS_UNKNOWN 281
#define IDS_CODEC_IMA_ADPCM 282
#define IDS_CODEC_TRUESPEECH 283
#define IDS_CODEC_LH 284
#define IDS_MAKER_IMA_ADPCM 285
#define IDS_MAKER_TRUESPEECH 286
#define IDS_MAKER_LH 287

// The movie document's boxes, titles and status texts.
#define IDS_UNKNOWN_COMPRESSION 124
#define IDS_UNTITLED 208
#define IDS_MOVIE_EXTENSION 210
#define IDS_PROGRAM_EXTENSION 213
#define IDS_UNTITLED_TITLE 291
#define IDS_WAVE_UNKNOWN_COMPRESSION 420
#define IDS_NO_SOUND_CONVERSION 428
#define IDS_STATUS_PLAY 32771
#define IDS_STATUS_PAUSE 32772
#define IDS_STATUS_REPLAY 32802
#define IDS_STATUS_FAST_FORWARD 32803
#define IDS_STATUS_COPY_OBJECT 57634
// Module loader and library binding.
#define IDS_NO_DISPLAY_DC 30
#define IDS_SOUND_DEVICE_BUSY 426
#define IDS_NO_SOUND_DRIVER 70
#define IDS_CHECK_SOUND_HARDWARE 75
#define IDS_CANNOT_LOAD_LIBRARY 82
#define IDS_FILE_MISSING_OR_DAMAGED 88
// The application's title (the framework's title string).
#define IDS_APP_TITLE 57344

#endif
