/*
 * Uploads ImGui's font atlas once, then replays each frame's draw commands as clipped, textured
 * triangles on the SDL renderer. The texture's address serves as ImGui's texture ID, so the draw
 * loop can cast the ID of a command straight back to a texture. An ImGui context must exist before
 * the start, and the end belongs before the renderer is destroyed, which would free the texture
 * too.
 */
#include "host/sdl/imgui_sdl_renderer.h"

#include <SDL.h>
#include <imgui.h>

namespace {

SDL_Texture* font_texture = nullptr;

}  // namespace

bool StartImGuiRenderer(SDL_Renderer* renderer) {
  ImGuiIO& io = ImGui::GetIO();
  unsigned char* pixels = nullptr;
  int width = 0, height = 0;
  io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
  // ABGR8888 names a packed 32-bit value; on a little-endian machine its bytes lie in memory as R,
  // G, B, A, the order ImGui delivers.
  font_texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, width, height);
  if (!font_texture) return false;
  SDL_UpdateTexture(font_texture, nullptr, pixels, 4 * width);
  SDL_SetTextureBlendMode(font_texture, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(font_texture, SDL_ScaleModeLinear);
  io.Fonts->SetTexID(static_cast<ImTextureID>(font_texture));
  return true;
}

void DrawImGui(SDL_Renderer* renderer, ImDrawData* data) {
  SDL_Rect old_clip{};
  // The caller's clip state is saved because each command below replaces it.
  const bool clipped = SDL_RenderIsClipEnabled(renderer);
  SDL_RenderGetClipRect(renderer, &old_clip);
  for (int n = 0; n < data->CmdListsCount; ++n) {
    const ImDrawList* list = data->CmdLists[n];
    const ImDrawVert* vertices = list->VtxBuffer.Data;
    const ImDrawIdx* indices = list->IdxBuffer.Data;
    for (const ImDrawCmd& cmd : list->CmdBuffer) {
      if (cmd.UserCallback) {
        cmd.UserCallback(list, &cmd);
        continue;
      }
      // ClipRect holds two corners, not a size, so width and height are differences; subtracting
      // DisplayPos makes the origin relative to the output.
      const ImVec2 o = data->DisplayPos;
      const SDL_Rect clip{static_cast<int>(cmd.ClipRect.x - o.x), static_cast<int>(cmd.ClipRect.y - o.y),
                          static_cast<int>(cmd.ClipRect.z - cmd.ClipRect.x),
                          static_cast<int>(cmd.ClipRect.w - cmd.ClipRect.y)};
      if (clip.w <= 0 || clip.h <= 0) continue;
      SDL_RenderSetClipRect(renderer, &clip);
      // Indices count from VtxOffset, so the base pointer moves there and the vertex count shrinks
      // by as much.
      const ImDrawVert* v = vertices + cmd.VtxOffset;
      SDL_RenderGeometryRaw(renderer, static_cast<SDL_Texture*>(cmd.GetTexID()),
                            reinterpret_cast<const float*>(&v->pos), sizeof(ImDrawVert),
                            reinterpret_cast<const SDL_Color*>(&v->col), sizeof(ImDrawVert),
                            reinterpret_cast<const float*>(&v->uv), sizeof(ImDrawVert),
                            list->VtxBuffer.Size - static_cast<int>(cmd.VtxOffset), indices + cmd.IdxOffset,
                            static_cast<int>(cmd.ElemCount), sizeof(ImDrawIdx));
    }
  }
  SDL_RenderSetClipRect(renderer, clipped ? &old_clip : nullptr);
}

void EndImGuiRenderer() {
  if (font_texture) SDL_DestroyTexture(font_texture);
  // Cleared so that a second call does nothing.
  font_texture = nullptr;
}
