// The application framework: include this one header.
#pragma once

#include "framework/app.h"
#include "framework/archive.h"
#include "framework/cmdtarget.h"
#include "framework/collections.h"
#include "framework/cstring.h"
#include "framework/ctime.h"
#include "framework/document.h"
#include "framework/exceptions.h"
#include "framework/file.h"
#include "framework/geometry.h"
#include "framework/object.h"
#include "framework/resources.h"
#include "framework/window.h"
