#pragma once
// The read-only pages: the generals recall guide (faewj), the item pick-up guide (farwpjsh),
// the about page (faegy) and the eight-trigram diagram (Image3).

#include "window/AboutPanel.h"
#include "window/DiagramPicture.h"
#include "GeneralsGuidePanel.h"
#include "PickupGuidePanel.h"
