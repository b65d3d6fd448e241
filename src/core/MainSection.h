#pragma once

// The pages of the main window.
enum class MainSection { home, dictation, vocabulary, writing, exceptions, account };
