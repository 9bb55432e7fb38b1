#pragma once

#include <string>

namespace Game
{

/// Something that says a line of text while the pointer rests on its entity.
class HoverText
{
public:
    virtual const std::string& getText() const = 0;

protected:
    ~HoverText() = default; ///< never deleted through this interface
};

} // namespace Game
