// The session's tasks and clock, as the other system modules and the host
// see them. Programs use the Win16 calls in kernel.h.
//
// A task is a thread. One system lock (the baton) lets exactly one task
// run at a time; a task gives it up only where Windows 3.1 switched tasks:
// waiting for an event (GetMessage, WaitMessage, PeekMessage finding
// nothing), Yield, and sending to another task's window. The thread that
// boots the session is the host task: it holds the baton whenever no other
// task is ready, and it is where tests run.
#pragma once

#include <functional>

#include "types.h"

namespace win16 {
struct ModuleDef;
}

namespace win16::kernel {

// Starts a task; it first runs when the scheduler hands it the baton.
// The body's result is the task's exit code.
HTASK StartTask(const char* moduleName, HINSTANCE instance, std::function<int()> body);
// True on the host task (the thread that booted the session).
bool IsHostTask();
HTASK HostTask();
// Lets every other ready task run until none is ready (host task only).
// A task that polls (PeekMessage finding nothing yields) is always ready,
// as it was on Windows, so this does not return while one polls.
void RunUntilIdle();
// The same, but it also gives up, returning false, after quietRounds turns
// of the host in a row in which no event was posted and no task started or
// ended (only polling went on), or after maxRounds turns in all.
bool RunUntilIdleBounded(int quietRounds, int maxRounds);
// Ends the session's other tasks: each is woken with its exit flag set and
// must return from its body (GetMessage returns FALSE for it).
void EndAllTasks();
bool TaskIsEnding(HTASK task);
HINSTANCE TaskInstance(HTASK task);
const char* TaskModuleName(HTASK task);
// The newest instance of a program still running besides except, or 0:
// the previous-instance handle a program's start-up is given.
HINSTANCE PreviousInstance(const char* moduleName, HINSTANCE except);

// Programs that WinExec can start, by module name ("KGMAKER"). The main
// function runs as the new task's body.
using ProgramMain = std::function<int(HINSTANCE instance, const char* cmdLine, int show)>;
void RegisterProgram(const char* name, const ::win16::ModuleDef* def, ProgramMain main);

// Per-task data for the other system modules (USER keeps its queue here).
enum class TaskSlot { User, Gdi, Sound, Count };
void SetTaskData(HTASK task, TaskSlot slot, void* data);
void* TaskData(HTASK task, TaskSlot slot);
// Called in the ending task, before it is gone, in registration order.
void AddTaskExitHook(void (*hook)(HTASK task));
// A library's hook goes before the library is unloaded.
void RemoveTaskExitHook(void (*hook)(HTASK task));

// Where to look for events while the host task waits and nobody is ready:
// the real-time host sleeps until the next alarm or input.
void SetIdleHandler(std::function<void()> handler);

// Runs fn with the baton held, from a thread that is not a task of the
// session (the X11 input thread of the host).
void RunInSession(const std::function<void()>& fn);

// Every system module can reset its tables when a session ends.
void AddSessionResetHook(void (*hook)());
void ResetSession();

}  // namespace win16::kernel

namespace win16::clock {

// The session clock in milliseconds. It follows real time unless the
// session runs on the virtual clock, which moves only when told to.
DWORD Now();
void UseVirtualClock(bool on, DWORD start = 0);
bool IsVirtual();
// Virtual clock: moves time on by ms, running each alarm at its due time.
void Advance(DWORD ms);

using AlarmId = DWORD;
// Runs fn (with the baton held) once Now() has reached due.
AlarmId AddAlarm(DWORD due, std::function<void()> fn);
void CancelAlarm(AlarmId id);
// Due time of the earliest alarm, or false when there is none.
bool NextAlarm(DWORD* due);
// Runs the alarms that are due now.
void RunDueAlarms();

}  // namespace win16::clock

namespace win16::kernel {
// The version GetVersion reports: 0x0A03 (3.10) by default, 0x0003 (3.0)
// for tests of the older system.
void SetWindowsVersion(WORD version);
}  // namespace win16::kernel
