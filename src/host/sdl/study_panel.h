// The study view in the window: a panel beside the picture, drawn with Dear
// ImGui from the host's study model (host/core/study.h) at every present.
#pragma once

#include <SDL.h>

// Made with the window's renderer; false (with the reason in SDL_GetError terms)
// when ImGui cannot draw there, and the view then stays closed.
bool StartStudyPanel(SDL_Window* window, SDL_Renderer* renderer);
void EndStudyPanel();
// Draws the panel (the music, the palette, the machine's frame) into panel and
// the scene's workings into strip, both of the renderer's output; a strip too
// small for them leaves them at the panel's end.
void DrawStudyPanel(SDL_Renderer* renderer, const SDL_Rect& panel, const SDL_Rect& strip);
// A mouse event for the panel (its scrolling, hovering); true when the panel
// wants to be drawn again.
bool StudyPanelEvent(const SDL_Event& event);
