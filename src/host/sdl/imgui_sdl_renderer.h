// Dear ImGui's draw lists on an SDL_Renderer. Debian's libimgui-dev ships the
// SDL platform code (events, clock) built into libimgui.a, but not the code of
// its SDL_Renderer back-end (only its header); the window draws through an
// SDL_Renderer, SDL's software one on software OpenGL, so this draws ImGui's
// triangles with SDL_RenderGeometryRaw as that back-end does.
#pragma once

struct SDL_Renderer;
struct ImDrawData;

// The font atlas as a texture of the renderer; false when it cannot be made.
bool StartImGuiRenderer(SDL_Renderer* renderer);
void DrawImGui(SDL_Renderer* renderer, ImDrawData* data);
void EndImGuiRenderer();
