// Resource ids of caption handling.
#ifndef KGMAKER_CAPTIONS_IDS_H
#define KGMAKER_CAPTIONS_IDS_H

#endif
