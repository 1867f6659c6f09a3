// Reading a ".tqb" download image through the image reader the downloader uses.
#include <cstdio>
#include <sstream>

#include "testing/tqvm/tqvm.h"

namespace tqvm {

// Finish gives the verdict after the last line is in; image and error are assigned on either
// outcome, so callers must look at the result first.
bool ParseImage(const std::string& text, Image& image, std::string& error) {
    TqbImageReader reader;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) reader.Line(line.c_str());
    const bool sound = reader.Finish();
    image = reader.Image();
    error = reader.Fault();
    return sound;
}

// When the file cannot be opened, image keeps its old contents and only error is set.
bool LoadImage(const std::string& path, Image& image, std::string& error) {
    FILE* file = std::fopen(path.c_str(), "r");
    if (!file) {
        error = "cannot open " + path;
        return false;
    }
    TqbImageReader reader;
    const bool sound = ReadTqbImage(file, reader);
    std::fclose(file);
    image = reader.Image();
    error = reader.Fault();
    return sound;
}

}  // namespace tqvm
