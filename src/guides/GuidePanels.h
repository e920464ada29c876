#pragma once
// The two guide pages: the generals recall guide (faewj) and the item pick-up guide (farwpjsh).
// The about page and the diagram are the window's own (window/).

#include "GeneralsGuidePanel.h"
#include "PickupGuidePanel.h"
