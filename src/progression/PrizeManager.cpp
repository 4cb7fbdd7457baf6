#include "progression/PrizeManager.h"
