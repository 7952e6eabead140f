// Resource ids of KGMAKER, shared by its resource script and its code; one
// header per subsystem. A string id is defined once in the whole program.
#ifndef KGMAKER_RESOURCE_H
#define KGMAKER_RESOURCE_H

#include "movie_ids.h"
#include "shell_ids.h"
#include "dialogs_ids.h"
#include "captions_ids.h"

#endif
