#pragma once

#include <memory>
#include <string>

class CSprite;

// A whole loading frame drawn on its own, outside any scene's loop: one of the pictures of
// "LoadProgress.xml", picked at random and centred on a black screen, with the "sLoading" text below it and
// zero to three dots that advance with each frame. Whoever does a long piece of work builds one and calls
// Draw between its steps.
class CLoadScreen
{
public:
    // Picks and places the picture; a file without pictures throws.
    CLoadScreen();
    CLoadScreen(const CLoadScreen&) = delete;
    CLoadScreen& operator=(const CLoadScreen&) = delete;

    // One frame: the picture and the text with this frame's dots. Nothing while the device is lost.
    void Draw();

    const std::shared_ptr<CSprite>& GetPicture() const { return _logo; }
    // The dots the last drawn frame showed.
    const std::string& GetDots() const { return _dots; }

private:
    std::shared_ptr<CSprite> _logo;
    int _dot_count = 0;
    std::string _dots;
};
