/*
 * Pushers and one worker thread share a bounded deque under one mutex and a single condition
 * variable, hence notify_all throughout.
 */
#include "host/recorder/task_queue.h"

#include <exception>

namespace recorder {

// thread_ is declared last, so Run starts with every other member built.
TaskQueue::TaskQueue(size_t capacity, std::function<void(const std::exception&)> failed)
    : capacity_(capacity), failed_(std::move(failed)), thread_([this] { Run(); }) {}

TaskQueue::~TaskQueue() { Finish(); }

void TaskQueue::Push(std::function<void()> task) {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return tasks_.size() < capacity_; });
  tasks_.push_back(std::move(task));
  changed_.notify_all();
}

void TaskQueue::Finish() {
  {
    std::lock_guard lock(mutex_);
    finishing_ = true;
    changed_.notify_all();
  }
  // Already joined when the destructor follows an explicit Finish.
  if (thread_.joinable()) thread_.join();
}

void TaskQueue::Run() {
  for (;;) {
    std::function<void()> task;
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [this] { return !tasks_.empty() || finishing_; });
      // Empty here means finishing, so queued tasks still run before the thread ends.
      if (tasks_.empty()) return;
      task = std::move(tasks_.front());
      tasks_.pop_front();
      changed_.notify_all();
    }
    try {
      task();
    } catch (const std::exception& e) {
      failed_(e);
    }
  }
}

}  // namespace recorder
