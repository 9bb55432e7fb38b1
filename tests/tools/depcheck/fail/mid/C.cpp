  #  include "high/B.h"
