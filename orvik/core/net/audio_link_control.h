#pragma once
// The two-way audio link of the TK family as the facade switches it (its
// own issue implements it over the second connection).
namespace orvik {

class IAudioLinkControl {
public:
    // 1 started, -1 the link failed.
    virtual int StartListen(int site, int camera) = 0;
    // 1 stopped, -1 the link failed.
    virtual int StopListen() = 0;
    // 1 started, 0 the recorder refused, -1 the link failed.
    virtual int StartTalk(int site, int camera) = 0;
    virtual int StopTalk() = 0;
    // The audio player back to 8000 Hz, 16 bits.
    virtual void ResetPlayer() = 0;

protected:
    ~IAudioLinkControl() = default;
};

}  // namespace orvik
