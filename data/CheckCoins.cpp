#include <pitstop/data/CheckCoins.h>
