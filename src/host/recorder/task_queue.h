// A thread that runs the tasks given to it one after another, in the order given.
// The recorder's encoders run on such threads while the machine runs on.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

namespace recorder {

class TaskQueue {
 public:
  // Push waits while `capacity` tasks are waiting, so a fast producer cannot run
  // arbitrarily far ahead (and hold their memory).
  // A task that throws (memory or a thread running out) is told to `failed` on
  // the queue's thread, and the queue goes on with the next.
  TaskQueue(size_t capacity, std::function<void(const std::exception&)> failed);
  ~TaskQueue();  // runs what is left, then ends the thread
  TaskQueue(const TaskQueue&) = delete;
  TaskQueue& operator=(const TaskQueue&) = delete;

  void Push(std::function<void()> task);
  // Runs what is left and ends the thread; nothing may be pushed after.
  void Finish();

 private:
  void Run();

  const size_t capacity_;
  const std::function<void(const std::exception&)> failed_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::function<void()>> tasks_;
  bool finishing_ = false;
  std::thread thread_;
};

}  // namespace recorder
