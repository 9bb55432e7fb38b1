// Headers used nearly everywhere and costly to parse.
#include <OgreColourValue.h>
#include <OgreMatrix4.h>
#include <OgrePrerequisites.h>
#include <OgreQuaternion.h>
#include <OgreString.h>
#include <OgreVector.h>
#include <algorithm>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <tinyxml.h>
#include <vector>
