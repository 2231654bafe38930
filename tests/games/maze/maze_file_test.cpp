/*
 * Checks that parseMaze turns a size line followed by row lines into a Maze, and that readMazeFile
 * turns file-system failures into MazeError values. Good inputs are compared as text: picture
 * redraws the parsed Maze with one character per cell, so each case states its expected grid
 * directly. Bad inputs must give no maze and one specific error, and FewRows also reports the
 * announced and found row counts. The MazeFiles fixture gives each disk test a fresh scratch
 * folder, writes exact bytes into it and removes it afterwards.
 */
#include "games/maze/core/maze_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using kv::maze::Cell;
using kv::maze::Maze;
using kv::maze::MazeError;
using kv::maze::parseMaze;

// The maze as text again: "#" wall, "." open, "S" start, "F" finish.
std::vector<std::string> picture(const Maze& m)
{
    // Rows and columns are counted from 1, as start, finish and isOpen use them.
    std::vector<std::string> rows;
    for (int r = 1; r <= m.rows(); ++r) {
        std::string row;
        for (int c = 1; c <= m.cols(); ++c) {
            const Cell cell{r, c};
            // Start is checked before finish, and both before isOpen, so only the cells held in
            // start and finish print as letters; an "f" that a later "F" superseded prints as "."
            // because it is an ordinary open cell.
            row += cell == m.start ? 'S' : cell == m.finish ? 'F' : m.isOpen(cell) ? '.' : '#';
        }
        rows.push_back(row);
    }
    return rows;
}

using Rows = std::vector<std::string>;

// what becomes the test's name through the lambda below, so each one must be unique and use only
// letters, digits and underscores.
struct GoodCase {
    const char* what;
    std::string file;
    Rows expected;
};

class GoodFiles : public ::testing::TestWithParam<GoodCase> {};

TEST_P(GoodFiles, ReadAsTheyShouldBe)
{
    const auto r = parseMaze(GetParam().file);
    // ASSERT stops the test before *r.maze is read when parsing failed.
    ASSERT_TRUE(r) << "error " << int(r.error);
    EXPECT_EQ(picture(*r.maze), GetParam().expected);
}

// The size line gives rows first, then columns, split by a comma and/or blanks; "s" and "f" count
// like "S" and "F", and any cell other than "#" and those letters is open. In the first case "5,
// 7" gives five rows of seven cells, and its blanks become open cells.
INSTANTIATE_TEST_SUITE_P(
    Maze, GoodFiles,
    ::testing::Values(
        GoodCase{"five_by_seven_comma",
                 "5, 7\n#######\n#s  ..#\n# ### #\n#   f #\n#######\n",
                 {"#######", "#S....#", "#.###.#", "#...F.#", "#######"}},
        GoodCase{"blanks_between_and_around", "  3   4  \n####\n#SF#\n####",
                 {"####", "#SF#", "####"}},
        GoodCase{"capital_letters", "1,3\nFxS\n", {"F.S"}},
        GoodCase{"only_hash_is_a_wall", "1,6\nS#@X0F\n", {"S#...F"}},
        // The later finish wins; the earlier one is an ordinary open cell.
        GoodCase{"last_start_and_finish_win", "2,4\nsf#f\nS#..\n", {"..#F", "S#.."}},
        GoodCase{"short_line_leaves_cells_open", "3,7\n#######\n#S#\n#####F#\n",
                 {"#######", "#S#....", "#####F#"}},
        GoodCase{"empty_row_line_is_all_open", "3,3\n###\n\nSF#\n", {"###", "...", "SF#"}},
        GoodCase{"extra_characters_and_lines_ignored", "2,2\nSF####\n##junk\nmore lines\n#\n",
                 {"SF", "##"}},
        GoodCase{"bom_and_crlf", "\xEF\xBB\xBF" "2,3\r\n#S#\r\n#F#\r\n", {"#S#", "#F#"}},
        GoodCase{"lone_cr_line_ends", "2,2\rS#\r#F", {"S#", "#F"}},
        // A cell is a character: "·" (two bytes) and "░" (three bytes) are one open cell each.
        GoodCase{"utf8_characters_are_one_cell", "1,5\n#\xC2\xB7S\xE2\x96\x91" "F\n", {"#.S.F"}},
        // A byte that begins no valid UTF-8 character is a cell of its own (a one-byte code page).
        GoodCase{"invalid_utf8_bytes_are_cells", "1,6\n\xE9\xFF#\xC3SF\n", {"..#.SF"}}),
    [](const auto& param) { return std::string(param.param.what); });

TEST(MazeFile, LargestMazeHasEveryCell)
{
    // 1638 is the largest size accepted in each direction; 1639 is rejected among the bad cases.
    std::string file = "1638 1638\n";
    // Row 1 holds only S, rows 2 to 1637 are empty lines and so all open, and row 1638 is 1637
    // walls and then F in column 1638.
    for (int r = 1; r <= 1638; ++r)
        file += r == 1 ? "S\n" : r == 1638 ? std::string(1637, '#') + "F\n" : "\n";
    const auto r = parseMaze(file);
    ASSERT_TRUE(r);
    EXPECT_EQ(r.maze->rows(), 1638);
    EXPECT_EQ(r.maze->cols(), 1638);
    EXPECT_EQ(r.maze->start, (Cell{1, 1}));
    EXPECT_EQ(r.maze->finish, (Cell{1638, 1638}));
    // (1638,1637) is the last wall on the bottom line, while (1637,1638) lies on an empty line and
    // so is open, which shows the far corner was read.
    EXPECT_FALSE(r.maze->isOpen({1638, 1637}));
    EXPECT_TRUE(r.maze->isOpen({1637, 1638}));
}

TEST(MazeFile, CellsOutsideAreWalls)
{
    // Row 2 is two blanks, so every cell inside the 2 by 2 grid is open and any wall found below
    // comes from lying outside it.
    const auto r = parseMaze("2,2\nSF\n  \n");
    ASSERT_TRUE(r);
    // Row 0, column 0, one past each bound and negative numbers all count as walls.
    for (const Cell c : {Cell{0, 1}, Cell{1, 0}, Cell{3, 1}, Cell{1, 3}, Cell{-5, -5}})
        EXPECT_FALSE(r.maze->isOpen(c)) << c.row << "," << c.col;
}

struct BadCase {
    const char* what;
    std::string file;
    MazeError error;
};

class BadFiles : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadFiles, GiveTheirError)
{
    const auto r = parseMaze(GetParam().file);
    // A failed parse converts to false and carries no maze, whatever the error.
    EXPECT_FALSE(r);
    EXPECT_FALSE(r.maze.has_value());
    EXPECT_EQ(r.error, GetParam().error);
}

// The size line must be exactly two unsigned decimal numbers from 1 to 1638, so a sign, a
// fraction, a word, a third number or a doubled comma all give BadSize. The UTF-16 input is built
// with an explicit length of 10 because it holds NUL bytes, where the plain const char*
// constructor would stop. no_row_lines has neither S nor F yet reports FewRows, so the row count
// is judged first; an S past the last column and an F past the last row are not found.
INSTANTIATE_TEST_SUITE_P(
    Maze, BadFiles,
    ::testing::Values(
        BadCase{"empty_file", "", MazeError::BadSize},
        BadCase{"bom_only", "\xEF\xBB\xBF", MazeError::BadSize},
        BadCase{"empty_first_line", "\n1,1\nS\n", MazeError::BadSize},
        BadCase{"one_number", "5\n#####\n", MazeError::BadSize},
        BadCase{"three_numbers", "1 2 3\nSF\n", MazeError::BadSize},
        BadCase{"words", "rows,cols\nSF\n", MazeError::BadSize},
        BadCase{"text_after_the_numbers", "1,2 maze\nSF\n", MazeError::BadSize},
        BadCase{"fraction", "1.5,2\nSF\n", MazeError::BadSize},
        BadCase{"negative", "-1,2\nSF\n", MazeError::BadSize},
        BadCase{"sign", "+1,2\nSF\n", MazeError::BadSize},
        BadCase{"two_commas", "1,,2\nSF\n", MazeError::BadSize},
        BadCase{"no_separator", "1x2\nSF\n", MazeError::BadSize},
        BadCase{"zero_rows", "0,2\nSF\n", MazeError::BadSize},
        BadCase{"zero_columns", "1,0\nSF\n", MazeError::BadSize},
        BadCase{"too_many_rows", "1639,2\nSF\n", MazeError::BadSize},
        BadCase{"too_many_columns", "1,1639\nSF\n", MazeError::BadSize},
        BadCase{"huge_number", "99999999999999999999,2\nSF\n", MazeError::BadSize},
        BadCase{"utf16_file", std::string("\xFF\xFE" "1\0,\0" "2\0\n\0", 10), MazeError::BadSize},
        BadCase{"no_row_lines", "2,2\n", MazeError::FewRows},
        BadCase{"fewer_row_lines", "3,2\nSF\n##\n", MazeError::FewRows},
        BadCase{"no_start", "2,3\n#F#\n###\n", MazeError::NoStart},
        BadCase{"start_beyond_the_columns", "1,2\n.FS\n", MazeError::NoStart},
        BadCase{"no_finish", "2,3\n#S#\n###\n", MazeError::NoFinish},
        BadCase{"finish_on_an_ignored_line", "1,3\n#S#\nF\n", MazeError::NoFinish}),
    [](const auto& param) { return std::string(param.param.what); });

TEST(MazeFile, FewRowsTellsHowMany)
{
    // The three row lines are "S", "F" and the empty one; the CRLF after it ends the file without
    // starting a fourth.
    const auto r = parseMaze("12, 20\r\nS\r\nF\r\n\r\n");
    EXPECT_EQ(r.error, MazeError::FewRows);
    EXPECT_EQ(r.rowsAnnounced, 12);
    EXPECT_EQ(r.rowsFound, 3);
}

// Files on disk: a scratch folder of this test's own.
class MazeFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The folder name holds the process id and the test's name, so different tests and
        // concurrent runs get different folders; remove_all first clears one left behind by an
        // earlier run.
        dir = std::filesystem::temp_directory_path()
            / ("kvadrik-maze-" + std::to_string(::getpid()) + "-"
               + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override
    {
        // The error_code overloads keep teardown from throwing when locked.txt was never made or
        // removal fails; locked.txt gets its owner rights back before the folder is removed.
        std::error_code ec;
        std::filesystem::permissions(dir / "locked.txt", std::filesystem::perms::owner_all, ec);
        std::filesystem::remove_all(dir, ec);
    }
    std::string write(const char* name, const std::string& bytes)
    {
        const auto p = dir / name;
        // Binary mode writes BOMs and carriage returns unchanged, and the temporary stream is
        // flushed and closed at the end of this statement, before the path is handed back.
        std::ofstream(p, std::ios::binary) << bytes;
        return p.string();
    }
    std::filesystem::path dir;
};

TEST_F(MazeFiles, ReadsARegularFile)
{
    const auto r = kv::maze::readMazeFile(write("bludisko.txt", "1,2\nSF\n"));
    ASSERT_TRUE(r);
    EXPECT_EQ(r.maze->finish, (Cell{1, 2}));
}

TEST_F(MazeFiles, MissingFileAndDanglingLinkAreMissing)
{
    EXPECT_EQ(kv::maze::readMazeFile((dir / "none.txt").string()).error, MazeError::Missing);
    // The link points at gone.txt, which is never made, so the link dangles and must read like a
    // missing file.
    std::filesystem::create_symlink(dir / "gone.txt", dir / "link.txt");
    EXPECT_EQ(kv::maze::readMazeFile((dir / "link.txt").string()).error, MazeError::Missing);
}

TEST_F(MazeFiles, FolderFifoAndLockedFileAreUnreadable)
{
    // A folder ending in .txt gives Unreadable, not Missing.
    std::filesystem::create_directory(dir / "folder.txt");
    EXPECT_EQ(kv::maze::readMazeFile((dir / "folder.txt").string()).error, MazeError::Unreadable);
    // ASSERT so the FIFO check below does not run when the FIFO could not be made.
    ASSERT_EQ(::mkfifo((dir / "fifo.txt").c_str(), 0600), 0);
    // A FIFO with no writer must not hang the reading.
    EXPECT_EQ(kv::maze::readMazeFile((dir / "fifo.txt").string()).error, MazeError::Unreadable);
    const std::string locked = write("locked.txt", "1,2\nSF\n");
    // perms::none takes every access right away from the file.
    std::filesystem::permissions(locked, std::filesystem::perms::none);
    if (::geteuid() != 0) { // root reads it anyway
        EXPECT_EQ(kv::maze::readMazeFile(locked).error, MazeError::Unreadable);
    }
}

} // namespace
