// Inputs with which the fuzz targets found a fault, each reduced to the smallest
// that shows it, replayed through the target's checks.
#include "catalogue/CanOpenFileCheck.h"
#include "dib/DibReadingCheck.h"
#include "paste/ClipboardPasteCheck.h"

#include <gtest/gtest.h>
