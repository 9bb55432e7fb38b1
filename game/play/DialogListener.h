#pragma once

namespace Game
{

/** Hears the answer of a dialog window: the button's tag, 0 yes, 1 no,
    2 OK. Implemented by the windows and tools that ask questions. */
class DialogListener
{
public:
    enum Result
    {
        DR_YES = 0,
        DR_NO = 1,
        DR_OK = 2,
    };

    virtual ~DialogListener() = default;
    virtual void onDialogResult(int result) { (void)result; }
};

} // namespace Game
