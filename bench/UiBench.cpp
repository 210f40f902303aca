// The interface at its busiest: one engine frame with 200 live tweens and a screen-space canvas
// of 300 elements, a press or a release routed through the canvas every frame. The target is
// under 0.2 ms per frame on one core, with no heap allocation per frame once the tweens exist.
//
// Allocations are counted by the program's replaced global operator new when one of the bench
// files provides it together with the counter below (RopeBench.cpp replaces operator new; its
// counter is its own). Without that counter, frame_heap_allocations reads -1: not measured.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <string>
#include <vector>

#include "platform/input/Input.h"
#include "platform/loop/Engine.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

// Heap allocations so far, from the bench program's replaced operator new (see above).
extern "C" std::size_t tethline_bench_heap_allocations() __attribute__((weak));

namespace {

using namespace engine;

constexpr int Panels = 10;
constexpr int ElementsPerPanel = 29;  // with the panels: 300 elements
constexpr int TweenCount = 200;

struct UiScene {
  explicit UiScene(bool withTweens);

  Engine engine;
  Canvas& canvas = engine.ActiveScene().CreateObject("canvas").AddComponent<Canvas>();
  std::vector<Transform*> elements;
  std::vector<RectTransform*> rects;
  std::vector<CanvasGroup*> groups;
  std::vector<Image*> images;
  int clicks = 0;
  float sink = 0.0f;
};

UiScene::UiScene(bool withTweens) {
  engine.ActiveScene().CreateObject("events").AddComponent<EventSystem>();
  for (int p = 0; p < Panels; ++p) {
    GameObject& panel = engine.ActiveScene().CreateObject("panel " + std::to_string(p), &canvas.GetTransform());
    auto& panelRect = panel.AddComponent<RectTransform>();
    panelRect.SetAnchors({0, 0}, {1, 1});
    panelRect.SetSizeDelta({-40.0f * p, -40.0f * p});
    panelRect.SetAnchoredPosition({0, 0});
    groups.push_back(&panel.AddComponent<CanvasGroup>());
    panel.AddComponent<Image>().color = Color{0, 0, 0, 0.1f};
    for (int e = 0; e < ElementsPerPanel; ++e) {
      GameObject& o = engine.ActiveScene().CreateObject("element", &panel.GetTransform());
      auto& rect = o.AddComponent<RectTransform>();
      rect.SetAnchors({0.1f * static_cast<float>(e % 10), 0.5f}, {0.1f * static_cast<float>(e % 10), 0.5f});
      rect.SetSizeDelta({120, 80});
      rect.SetAnchoredPosition({60, -300.0f + 40.0f * static_cast<float>(e / 10)});
      if (e % 3 == 2) {
        o.AddComponent<Text>().text = "LEVEL 12";
      } else {
        Image& image = o.AddComponent<Image>();
        image.fillMethod = e % 3 == 1 ? ImageFillMethod::Radial360 : ImageFillMethod::None;
        images.push_back(&image);
      }
      if (e % 5 == 0) o.AddComponent<Button>().onClick.AddListener([this] { ++clicks; });
      elements.push_back(&o.GetTransform());
      rects.push_back(&rect);
    }
  }
  if (!withTweens) return;
  // Endless tweens of every kind the panels use, so all 200 stay live.
  for (int i = 0; i < TweenCount; ++i) {
    Transform& t = *elements[static_cast<std::size_t>(i) % elements.size()];
    const float d = 0.5f + 0.01f * static_cast<float>(i);
    Tween tween;
    switch (i % 7) {
      case 0: tween = Tweens::LocalMove(t, t.LocalPosition() + Vector3{30, 0, 0}, d); break;
      case 1: tween = Tweens::Scale(t, 1.1f, d); break;
      case 2: tween = Tweens::PunchScale(t, {-0.05f, -0.05f, -0.05f}, d, 1, 1.0f); break;
      case 3: tween = Tweens::AnchorPosY(*rects[static_cast<std::size_t>(i) % rects.size()], 10.0f, d); break;
      case 4:
        tween = Tweens::Fade(*groups[static_cast<std::size_t>(i) % groups.size()], 0.5f, d).SetUpdate(true);
        break;
      case 5: tween = Tweens::FillAmount(*images[static_cast<std::size_t>(i) % images.size()], 0.2f, d); break;
      default:
        tween = Tweens::Float(0.0f, 1.0f, d, [this](float v) { sink += v; }).OnUpdate([this] { sink *= 0.5f; });
        break;
    }
    tween.SetLoops(-1).SetEase(i % 2 == 0 ? Ease::OutQuad : Ease::OutFlash);
  }
}

void BM_UiFrameWithTweensAndPresses(benchmark::State& state) {
  UiScene scene(true);
  const Vector2 button{60.0f, 660.0f};  // over the first element of a few panels
  bool down = false;
  auto frame = [&] {
    if (down) {
      Input::ReleasePointer(button);
    } else {
      Input::PressPointer(button);
    }
    down = !down;
    scene.engine.RunFrame();
  };
  for (int i = 0; i < 60; ++i) frame();  // every scratch list has grown by now
  const bool counting = tethline_bench_heap_allocations != nullptr;
  const std::size_t before = counting ? tethline_bench_heap_allocations() : 0;
  for (auto _ : state) frame();
  const std::size_t after = counting ? tethline_bench_heap_allocations() : 0;
  state.counters["live_tweens"] = static_cast<double>(Tweens::ActiveCount());
  state.counters["elements"] = static_cast<double>(scene.elements.size() + Panels);
  state.counters["clicks_per_frame"] = static_cast<double>(scene.clicks) / static_cast<double>(state.iterations() + 60);
  state.counters["frame_heap_allocations"] =
      counting ? static_cast<double>(after - before) / static_cast<double>(state.iterations()) : -1.0;
  benchmark::DoNotOptimize(scene.sink);
}
BENCHMARK(BM_UiFrameWithTweensAndPresses)->Unit(benchmark::kMicrosecond);

// The same scene with no tweens and no presses: what the engine's loop costs over those objects
// anyway, to set the figure above against.
void BM_UiFrameIdleBaseline(benchmark::State& state) {
  UiScene scene(false);
  scene.engine.RunFrames(10);  // past the first frame's starts
  for (auto _ : state) scene.engine.RunFrame();
}
BENCHMARK(BM_UiFrameIdleBaseline)->Unit(benchmark::kMicrosecond);

}  // namespace
