// The Win16 API as the session's programs and libraries see it.
#pragma once

#include "win16/types.h"
#include "win16/proc.h"
#include "win16/kernel.h"
#if __has_include("win16/dos.h")
#include "win16/dos.h"
#endif
#if __has_include("win16/profile.h")
#include "win16/profile.h"
#endif
#if __has_include("win16/strings.h")
#include "win16/strings.h"
#endif
#if __has_include("win16/resource.h")
#include "win16/resource.h"
#endif
#if __has_include("win16/gdi.h")
#include "win16/gdi.h"
#endif
#if __has_include("win16/user.h")
#include "win16/user.h"
#endif
#if __has_include("win16/dialogs.h")
#include "win16/dialogs.h"
#endif
#if __has_include("win16/shellapi.h")
#include "win16/shellapi.h"
#endif
#if __has_include("win16/mmsystem.h")
#include "win16/mmsystem.h"
#endif
