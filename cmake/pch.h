// Headers used nearly everywhere and costly to parse.
#include <string>
#include <vector>
#include <map>
#include <list>
#include <memory>
#include <algorithm>
#include <functional>
#include <sstream>
#include <OgrePrerequisites.h>
#include <OgreVector.h>
#include <OgreQuaternion.h>
#include <OgreMatrix4.h>
#include <OgreColourValue.h>
#include <OgreString.h>
#include <tinyxml.h>
