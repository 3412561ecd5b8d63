// write: packs the lines of standard input of one length into a database
// file, and prints the file back, through the C++ interface (zvdb.hpp).
//
//   c++ -std=c++17 write.cpp $(pkg-config --cflags --libs zvdb) -o write
//   ./write words.5 < list      # words.5: the entries of 5 letters
//
// The file is the words.5 that zvpack writes for the same list; the lines
// printed are what zvunpack prints of it. Lines of other lengths, without
// letters or too long are left out, and counted on the error stream.
#include <zvdb.hpp>

#include <algorithm>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: write words.N < list\n";
        return 2;
    }
    try {
        int length = zvdb::length_from_name(argv[1]);
        zvdb::Writer writer(length);
        std::string line;
        long others = 0;
        while (std::getline(std::cin, line)) {
            // As zvpack reads a list: every carriage return dropped.
            line.erase(std::remove(line.begin(), line.end(), '\r'), line.end());
            try {
                writer.add(line);
            } catch (const zvdb::Error& e) {
                if (e.status() != ZVDB_BAD_LENGTH && e.status() != ZVDB_NO_LETTERS
                    && e.status() != ZVDB_TOO_LONG)
                    throw;
                ++others;
            }
        }
        writer.finish();

        auto bytes = writer.bytes();
        std::ofstream file(argv[1], std::ios::binary);
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        file.close();
        if (!file) {
            std::cerr << "write: error writing " << argv[1] << '\n';
            return 1;
        }
        if (others)
            std::cerr << "write: " << others << " lines left out (other lengths, no letters, too long)\n";

        for (std::string_view entry : zvdb::Reader(argv[1]))
            std::cout << entry << '\n';
    } catch (const zvdb::Error& e) {
        std::cerr << "write: " << argv[1] << ": " << e.what() << '\n';
        return 1;
    }
    std::cout.flush();
    if (!std::cout) {
        std::cerr << "write: error writing standard output\n";
        return 1;
    }
    return 0;
}
