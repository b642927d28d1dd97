#include "data/CheckCoins.h"
