// Resource ids of caption handling.
#ifndef KGMAKER_CAPTIONS_IDS_H
#define KGMAKER_CAPTIONS_IDS_H

// Caption text files: the head of an export, the reader's questions.
#define IDS_CAPTION_TEXT_SOURCE 170
#define IDS_CAPTION_TEXT_DESCRIPTION 171
#define IDS_CAPTION_TEXT_WARNING 172
#define IDS_CAPTION_TEXT_MARKERS 173
#define IDS_CAPTION_NO_BEGIN 174
#define IDS_CAPTION_CHECK_FILE 175
#define IDS_CAPTION_NO_END 176
#define IDS_CONTINUE_READING 177
#define IDS_CAPTION_COUNTER 247
// File extensions of caption scripts and caption text files.
#define IDS_CAPTION_SCRIPT_EXTENSION 249
#define IDS_CAPTION_TEXT_EXTENSION 251

#endif
