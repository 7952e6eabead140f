// The application framework: include this one header.
#pragma once

#include "framework/collections.h"
#include "framework/cstring.h"
#include "framework/ctime.h"
#include "framework/exceptions.h"
#include "framework/geometry.h"
#include "framework/object.h"
#include "framework/resources.h"
