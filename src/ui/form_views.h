#pragma once
// Views of the windows other than the main window.
#include "ui/tform10_view.h"
#include "ui/tform11_view.h"
#include "ui/tform2_view.h"
#include "ui/tform3_view.h"
#include "ui/tform4_view.h"
#include "ui/tform5_view.h"
#include "ui/tform6_view.h"
#include "ui/tform7_view.h"
#include "ui/tform8_view.h"
#include "ui/tform9_view.h"
