#pragma once

#include <string>

namespace Game
{

/// Something that says a line of text while the pointer rests on its entity.
class TextHint
{
public:
    virtual const std::string& getText() const = 0;

protected:
    ~TextHint() = default; ///< never deleted through this interface
};

} // namespace Game
