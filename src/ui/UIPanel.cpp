#include "ui/UIPanel.h"

#include "platform/tasks/Scheduler.h"

namespace tethline {

engine::Task<> UIPanel::ShowAfterSeconds(float delay) {
  co_await engine::WaitSeconds(delay);
  Show(0);
}

}  // namespace tethline
