// The application framework: include this one header.
//
// The OLE 1 server classes (server document, server item, template
// server) will sit beside the document classes as framework/oleserver.h.
#pragma once

#include "framework/app.h"
#include "framework/archive.h"
#include "framework/cmdtarget.h"
#include "framework/collections.h"
#include "framework/commondialogs.h"
#include "framework/cstring.h"
#include "framework/controls.h"
#include "framework/ctime.h"
#include "framework/dialog.h"
#include "framework/document.h"
#include "framework/exceptions.h"
#include "framework/gdiobjects.h"
#include "framework/file.h"
#include "framework/geometry.h"
#include "framework/menu.h"
#include "framework/object.h"
#include "framework/resources.h"
#include "framework/window.h"
