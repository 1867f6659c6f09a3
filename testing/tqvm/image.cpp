// Reading a ".tqb" download image through the image reader the downloader uses.
#include <cstdio>
#include <sstream>

#include "testing/tqvm/tqvm.h"

namespace tqvm {
namespace {

// What the reader made of the image: the image, the fault, and the verdict.
bool Take(const TqbImageReader& reader, bool sound, Image& image, std::string& error) {
    image = reader.Image();
    error = reader.Fault();
    return sound;
}

}  // namespace

bool ParseImage(const std::string& text, Image& image, std::string& error) {
    TqbImageReader reader;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) reader.Line(line.c_str());
    return Take(reader, reader.Finish(), image, error);
}

bool LoadImage(const std::string& path, Image& image, std::string& error) {
    FILE* file = std::fopen(path.c_str(), "r");
    if (!file) {
        error = "cannot open " + path;
        return false;
    }
    TqbImageReader reader;
    const bool sound = ReadTqbImage(file, reader);
    std::fclose(file);
    return Take(reader, sound, image, error);
}

}  // namespace tqvm
