#pragma once

// Readies standard input and output for the helper's binary frames: untranslated bytes,
// and a write to a reader that has gone fails instead of ending the helper.
void prepareStandardStreams();
