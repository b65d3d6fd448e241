#pragma once

// The longest recording the service transcribes, in seconds; the application stops recording
// there rather than record what would be refused.
constexpr int maxRecordingSeconds = 300;
