#pragma once

// How long a test waits for what must come before it fails. The bound only ends a test that would
// hang: on a loaded machine a window's exposure, a worker's answer or a background task can take
// seconds, and waiting costs nothing when what is awaited comes at once.
constexpr int failureBoundMs = 60'000;
