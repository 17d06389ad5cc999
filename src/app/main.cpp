// kelpmoor2: the game's executable. Until the game shell exists it only says what it is.
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::printf(
                "usage: kelpmoor2 [--data DIR] [--storage DIR] [--window WxH] [--fullscreen]\n"
                "                 [--headless --frames N --screenshot FILE]\n");
            return 0;
        }
    }
    std::printf("Kelpmoor 2 native: the game engine is being built; nothing to play yet.\n");
    return 0;
}
