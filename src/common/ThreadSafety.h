#pragma once

// Clang's thread safety analysis: a mutex is a capability, shared data names
// the mutex that guards it, and a function names the mutexes it needs held
// (REQUIRES) or must not hold (EXCLUDES). The clang build turns every breach
// into a compile error (-Werror=thread-safety); other compilers read the
// annotations as nothing.
//
// The analysis follows locks within a function, through scoped locks and
// through what callees declare; it does not see into lambdas, so code that
// reads guarded data waits in a loop written out where the lock is held
// (see CondVar in common/Mutex.h).

#if defined(__clang__)
#define QUELVAR_THREAD_ANNOTATION(x) __attribute__((x))
#else
#define QUELVAR_THREAD_ANNOTATION(x)
#endif

// A type whose objects are locks (Mutex), and one that holds a lock for its
// scope (MutexLock).
#define CAPABILITY(x) QUELVAR_THREAD_ANNOTATION(capability(x))
#define SCOPED_CAPABILITY QUELVAR_THREAD_ANNOTATION(scoped_lockable)

// Data read or written only while the named mutex is held; PT_: the data a
// pointer points to.
#define GUARDED_BY(x) QUELVAR_THREAD_ANNOTATION(guarded_by(x))
#define PT_GUARDED_BY(x) QUELVAR_THREAD_ANNOTATION(pt_guarded_by(x))

// Lock order between mutexes.
#define ACQUIRED_BEFORE(...) QUELVAR_THREAD_ANNOTATION(acquired_before(__VA_ARGS__))
#define ACQUIRED_AFTER(...) QUELVAR_THREAD_ANNOTATION(acquired_after(__VA_ARGS__))

// What a function needs held by its caller, or must not be called with.
#define REQUIRES(...) QUELVAR_THREAD_ANNOTATION(requires_capability(__VA_ARGS__))
#define REQUIRES_SHARED(...) QUELVAR_THREAD_ANNOTATION(requires_shared_capability(__VA_ARGS__))
#define EXCLUDES(...) QUELVAR_THREAD_ANNOTATION(locks_excluded(__VA_ARGS__))

// What a function takes or lets go of (on a lock type: of itself when no
// argument is named).
#define ACQUIRE(...) QUELVAR_THREAD_ANNOTATION(acquire_capability(__VA_ARGS__))
#define ACQUIRE_SHARED(...) QUELVAR_THREAD_ANNOTATION(acquire_shared_capability(__VA_ARGS__))
#define RELEASE(...) QUELVAR_THREAD_ANNOTATION(release_capability(__VA_ARGS__))
#define RELEASE_SHARED(...) QUELVAR_THREAD_ANNOTATION(release_shared_capability(__VA_ARGS__))
#define TRY_ACQUIRE(...) QUELVAR_THREAD_ANNOTATION(try_acquire_capability(__VA_ARGS__))

// A function that checks at run time that the lock is held, and one that
// returns the lock guarding something.
#define ASSERT_CAPABILITY(x) QUELVAR_THREAD_ANNOTATION(assert_capability(x))
#define RETURN_CAPABILITY(x) QUELVAR_THREAD_ANNOTATION(lock_returned(x))

// Leaves a function out of the analysis. Only where a lock is held across
// calls in a way the analysis cannot follow, with a comment saying why.
#define NO_THREAD_SAFETY_ANALYSIS QUELVAR_THREAD_ANNOTATION(no_thread_safety_analysis)
