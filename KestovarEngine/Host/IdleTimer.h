#pragma once

// The screen's sleep timer. Disabling it keeps the screen saver away while a
// level plays (SDL's screen-saver switch, when SDL's video is running).

namespace Kestovar::Host
{

class IdleTimer
{
public:
    void setDisabled(bool disabled);
    bool disabled() const { return mDisabled; }

private:
    bool mDisabled = false;
};

} // namespace Kestovar::Host
