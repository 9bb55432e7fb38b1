#include "low/A.h"
#include <vector>
#include "tests/support/X.h"
