#include "support/MSMD5Helper.h"
