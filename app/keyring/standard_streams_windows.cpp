#include "standard_streams.h"

#include <fcntl.h>
#include <io.h>
#include <cstdio>

void prepareStandardStreams() {
    // Text mode would turn the frames' line feeds into pairs.
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
}
