// Colours saved by struvu.exe under Wine where the file at the program's
// path is not the one that runs, and where the program lives in a shared
// folder: the running program's file is known by its volume serial and
// file index, so a file put in its place while the colour screen is open is
// left alone; a program under Program Files keeps its user's colours in
// %APPDATA%\struvu\colours, and saves of them at the same moment take turns.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cwctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "run/ColourScheme.h"
#include "platform/host/ProgramFile.h"
#include "platform/host/SettingsFile.h"
#include "platform/windows/WideText.h"
#include "platform/windows/WindowsPaths.h"
#include "platform/windows/WindowsProgramFile.h"
#include "tests/support/ProgramRun.h"

namespace fs = std::filesystem;

namespace {

const std::string kRight = "\x1b[C";
// The frame's row after its pointer, whose glyph the console's code page decides.
const std::string kFrameRow = "    Frame     Frame                                     Sample  ";

std::wstring Wide(const std::string& utf8) {
    std::vector<wchar_t> wide(utf8.size() + 1);
    WideFromUtf8(utf8.c_str(), wide.data(), wide.size());
    return wide.data();
}

// A tree path as Windows takes it.
std::string WindowsForm(const std::string& path) {
    char current[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, current);
    char out[MAX_PATH * 4];
    return WindowsPathOf(path.c_str(), current[0], out, sizeof out) ? std::string(out) : path;
}

std::vector<char> Bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// struvu.exe running with its keys and output on pipes of ours: what it
// shows is read as it comes, keys are typed when the test says.
class Child {
public:
    Child(const std::string& program, const std::vector<std::string>& args, const std::vector<std::string>& extra = {}) {
        std::wstring environment;
        if (!extra.empty()) {
            // The entries of extra in place of this process's of the same names.
            const auto name_of = [](const std::wstring& entry) {
                const std::size_t equals = entry.find(L'=', 1);
                std::wstring name = entry.substr(0, equals);
                for (wchar_t& ch : name) ch = static_cast<wchar_t>(towupper(ch));
                return name;
            };
            std::vector<std::wstring> names;
            for (const std::string& entry : extra) {
                environment += Wide(entry) + L'\0';
                names.push_back(name_of(Wide(entry)));
            }
            const wchar_t* own = GetEnvironmentStringsW();
            for (const wchar_t* at = own; *at != L'\0'; at += wcslen(at) + 1) {
                if (std::find(names.begin(), names.end(), name_of(at)) == names.end()) {
                    environment += std::wstring(at) + L'\0';
                }
            }
            FreeEnvironmentStringsW(const_cast<wchar_t*>(own));
            environment += L'\0';
        }
        SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
        HANDLE in_read = nullptr;
        HANDLE out_write = nullptr;
        EXPECT_TRUE(CreatePipe(&in_read, &keys_, &inherit, 0));
        EXPECT_TRUE(CreatePipe(&output_, &out_write, &inherit, 0));
        SetHandleInformation(keys_, HANDLE_FLAG_INHERIT, 0);
        SetHandleInformation(output_, HANDLE_FLAG_INHERIT, 0);
        std::wstring command = L"\"" + Wide(WindowsForm(program)) + L"\"";
        for (const std::string& arg : args) command += L" \"" + Wide(arg) + L"\"";
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = in_read;
        startup.hStdOutput = out_write;
        startup.hStdError = out_write;
        started_ = CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE,
                                  CREATE_NO_WINDOW | CREATE_UNICODE_ENVIRONMENT,
                                  extra.empty() ? nullptr : environment.data(), nullptr, &startup, &process_) != 0;
        CloseHandle(in_read);
        CloseHandle(out_write);
        EXPECT_TRUE(started_) << "cannot start " << program;
        if (started_) reader_ = std::thread([this] { Read(); });
    }
    ~Child() {
        EndKeys();
        if (started_) {
            WaitForSingleObject(process_.hProcess, 30000);
            TerminateProcess(process_.hProcess, 1);
            CloseHandle(process_.hProcess);
            CloseHandle(process_.hThread);
        }
        if (reader_.joinable()) reader_.join();
        CloseHandle(output_);
    }

    void Type(const std::string& bytes) {
        DWORD written = 0;
        WriteFile(keys_, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    }
    void EndKeys() {
        if (keys_ != nullptr) CloseHandle(keys_);
        keys_ = nullptr;
    }
    // True once the output holds text (30 s at most).
    bool WaitFor(const std::string& text) {
        for (int tries = 0; tries < 3000; ++tries) {
            if (Shown().find(text) != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    // Everything it showed, once it has ended.
    std::string Finish() {
        EndKeys();
        if (started_) WaitForSingleObject(process_.hProcess, 30000);
        if (reader_.joinable()) reader_.join();
        return Shown();
    }
    std::string Shown() {
        std::lock_guard<std::mutex> hold(lock_);
        return shown_;
    }
    // Its exit status, once it has ended (STILL_ACTIVE while it runs).
    DWORD ExitCode() {
        DWORD code = STILL_ACTIVE;
        if (started_) GetExitCodeProcess(process_.hProcess, &code);
        return code;
    }

private:
    void Read() {
        char chunk[4096];
        DWORD got = 0;
        while (ReadFile(output_, chunk, sizeof chunk, &got, nullptr) != 0 && got > 0) {
            std::lock_guard<std::mutex> hold(lock_);
            shown_.append(chunk, got);
        }
    }

    HANDLE keys_ = nullptr;
    HANDLE output_ = nullptr;
    PROCESS_INFORMATION process_{};
    bool started_ = false;
    std::thread reader_;
    std::mutex lock_;
    std::string shown_;
};

// The file at the program's path taken for the running one, then another
// put in its place: the save refuses, and neither file changes.
TEST(ProgramFileIdentity, AFileMovedIntoThePathIsNotTheRunningOne) {
    TempFolderTree tree;
    std::vector<std::uint8_t> image(5000, 0x5A);
    const auto* record = reinterpret_cast<const std::uint8_t*>(&ColourSettings);
    std::copy(record, record + sizeof ColourSettings, image.begin() + 1000);
    tree.File("struvu.exe", image);
    tree.File("update.exe", image);
    SetProgramFilePath(tree.HostPath("struvu.exe").c_str());
    TakeProgramFileIdentity();
    ASSERT_TRUE(MoveFileW(Wide(WindowsForm(tree.HostPath("struvu.exe"))).c_str(),
                          Wide(WindowsForm(tree.HostPath("struvu.exe.bak"))).c_str()));
    ASSERT_TRUE(MoveFileW(Wide(WindowsForm(tree.HostPath("update.exe"))).c_str(),
                          Wide(WindowsForm(tree.HostPath("struvu.exe"))).c_str()));
    const SettingsRecord colours = CurrentSetRecord();
    const std::uint8_t bytes[6] = {14, 1, 15, 0, 12, 0};
    SavedPlace place;
    EXPECT_EQ(ChangeProgramFile(colours.marker, colours.marker_count, colours.offset, bytes, 6, place),
              SaveStatus::Replaced);
    SetProgramFilePath(nullptr);
    const fs::path folder = tree.HostPath("");
    EXPECT_EQ(Bytes(folder / "struvu.exe"), std::vector<char>(image.begin(), image.end()));
    EXPECT_EQ(Bytes(folder / "struvu.exe.bak"), std::vector<char>(image.begin(), image.end()));
    EXPECT_FALSE(fs::exists(folder / "struvu.exe.new"));
}

// The running struvu.exe moved aside and another put in its place while its
// colour screen is open: Enter writes into neither, and says why.
TEST(ProgramFileIdentity, AProgramReplacedWhileTheScreenIsOpenIsLeftAlone) {
    TempFolderTree tree;
    const fs::path folder = tree.HostPath("");
    fs::copy_file(WindowsForm(STRUVU_BINARY), folder / "struvu.exe");
    fs::copy_file(WindowsForm(STRUVU_BINARY), folder / "update.exe");
    const std::vector<char> before = Bytes(folder / "struvu.exe");
    Child run(tree.HostPath("struvu.exe"), {"/C"});
    ASSERT_TRUE(run.WaitFor("Color Configuration"));
    ASSERT_TRUE(MoveFileW((folder / "struvu.exe").wstring().c_str(), (folder / "running.exe").wstring().c_str()));
    ASSERT_TRUE(MoveFileW((folder / "update.exe").wstring().c_str(), (folder / "struvu.exe").wstring().c_str()));
    run.Type(kRight + "\rx");
    const std::string shown = run.Finish();
    EXPECT_NE(shown.find("Colors not saved: the program file was replaced while it ran. Press a key."),
              std::string::npos)
        << shown;
    EXPECT_EQ(Bytes(folder / "struvu.exe"), before);
    EXPECT_EQ(Bytes(folder / "running.exe"), before);
    EXPECT_FALSE(fs::exists(folder / "struvu.exe.new"));
}

// A program under Program Files is shared: its user's colours go to
// %APPDATA%\struvu\colours, the program stays as it was, and their next run
// starts with them.
TEST(ProgramFileIdentity, AProgramUnderProgramFilesSavesIntoTheUsersOwnFile) {
    TempFolderTree tree;
    tree.Folder("Program Files/STRUVU");
    tree.Folder("AppData");
    const fs::path folder = tree.HostPath("Program Files/STRUVU");
    fs::copy_file(WindowsForm(STRUVU_BINARY), folder / "struvu.exe");
    const std::vector<char> before = Bytes(folder / "struvu.exe");
    // A 64-bit process's ProgramFiles is made from ProgramW6432 as it starts.
    const std::string program_files = WindowsForm(tree.HostPath("Program Files"));
    const std::vector<std::string> environment = {"ProgramFiles=" + program_files, "ProgramW6432=" + program_files,
                                                  "APPDATA=" + WindowsForm(tree.HostPath("AppData"))};
    const std::string program = tree.HostPath("Program Files/STRUVU/struvu.exe");
    {
        Child run(program, {"/C"}, environment);
        run.Type(kRight + kRight + "\r");
        const std::string shown = run.Finish();
        // The row names the file, its path's end where the whole is too long.
        const std::size_t row = shown.find(" Colors saved in ");
        ASSERT_NE(row, std::string::npos) << shown;
        EXPECT_EQ(shown.substr(row, shown.find('\n', row) - row).rfind("\\AppData\\struvu\\colours"),
                  shown.find('\n', row) - row - 23);
    }
    EXPECT_EQ(Bytes(folder / "struvu.exe"), before);
    EXPECT_EQ(fs::directory_iterator(folder)->path().filename().string(), "struvu.exe");
    EXPECT_EQ(Bytes(tree.HostPath("AppData/struvu/colours")).size(), 22u);
    Child later(program, {"/C"}, environment);
    const std::string later_shown = later.Finish();
    EXPECT_NE(later_shown.find(kFrameRow + "11 on 0"), std::string::npos) << later_shown;
    Child elsewhere(program, {"/C"}, {environment[0], environment[1], "APPDATA=" + WindowsForm(tree.HostPath("none"))});
    EXPECT_NE(elsewhere.Finish().find(kFrameRow + " 9 on 0"), std::string::npos);
}

// Saves of one user's colours at the same moment, into an APPDATA whose
// struvu folder none of them has made yet: each takes its turn and says it
// saved, with status 0, and the file ends whole, holding one save's
// colours. Only the file and the lock the saves took turns by are left.
TEST(ProgramFileIdentity, SavesOfTheUsersFileAtTheSameMomentTakeTurns) {
    constexpr int kSaves = 30;
    TempFolderTree tree;
    tree.Folder("Program Files/STRUVU");
    tree.Folder("AppData");
    fs::copy_file(WindowsForm(STRUVU_BINARY), tree.HostPath("Program Files/STRUVU/struvu.exe"));
    const std::string program_files = WindowsForm(tree.HostPath("Program Files"));
    const std::string app_data = WindowsForm(tree.HostPath("AppData"));
    const std::vector<std::string> environment = {"ProgramFiles=" + program_files, "ProgramW6432=" + program_files,
                                                  "APPDATA=" + app_data};
    // Run i starts from the built-in colours (R) and steps the frame from
    // 9 forward i % 7 times; Enter saves, x answers a failure's prompt.
    std::vector<std::unique_ptr<Child>> runs;
    for (int i = 0; i < kSaves; ++i) {
        runs.push_back(std::make_unique<Child>(tree.HostPath("Program Files/STRUVU/struvu.exe"),
                                               std::vector<std::string>{"/C"}, environment));
        std::string keys = "R";
        for (int step = 0; step < i % 7; ++step) keys += kRight;
        runs.back()->Type(keys + "\rx");
    }
    for (int i = 0; i < kSaves; ++i) {
        SCOPED_TRACE("save " + std::to_string(i));
        const std::string shown = runs[i]->Finish();
        EXPECT_NE(shown.find(" Colors saved in "), std::string::npos) << shown;
        EXPECT_EQ(shown.find("Colors not saved"), std::string::npos) << shown;
        EXPECT_EQ(runs[i]->ExitCode(), 0u);
    }
    runs.clear();

    // The file a save of the frame stepped so often writes.
    const auto file_for = [](int steps) {
        const std::uint8_t colours[6] = {static_cast<std::uint8_t>(9 + steps), 0, 15, 0, 12, 0};
        std::uint8_t file[kMostSettingsFileBytes];
        std::size_t file_bytes = 0;
        EXPECT_TRUE(MakeSettingsFile(CurrentSetRecord(), colours, file, file_bytes));
        return std::vector<char>(file, file + file_bytes);
    };
    int last_steps = -1;
    for (int steps = 0; steps < 7; ++steps) {
        if (Bytes(tree.HostPath("AppData/struvu/colours")) == file_for(steps)) last_steps = steps;
    }
    ASSERT_NE(last_steps, -1) << "the file is no save's";
    std::set<std::string> left;
    for (const auto& entry : fs::directory_iterator(tree.HostPath("AppData/struvu"))) {
        left.insert(entry.path().filename().string());
    }
    EXPECT_EQ(left, (std::set<std::string>{"colours", "colours.lock"}));

    // The lock is the handle, not the file: the one the saves left holds
    // nobody back, while one held open by another waits its save until it
    // is closed.
    const std::vector<char> before = Bytes(tree.HostPath("AppData/struvu/colours"));
    const HANDLE held = CreateFileW(Wide(app_data + "\\struvu\\colours.lock").c_str(), GENERIC_READ, 0, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    Child waiting(tree.HostPath("Program Files/STRUVU/struvu.exe"), {"/C"}, environment);
    const int steps = (last_steps + 1) % 7;
    std::string keys = "R";
    for (int step = 0; step < steps; ++step) keys += kRight;
    waiting.Type(keys + "\rx");
    ASSERT_TRUE(waiting.WaitFor("Color Configuration"));
    std::this_thread::sleep_for(std::chrono::seconds(1));
    EXPECT_EQ(waiting.Shown().find("Colors saved"), std::string::npos);
    EXPECT_EQ(Bytes(tree.HostPath("AppData/struvu/colours")), before);
    CloseHandle(held);
    EXPECT_NE(waiting.Finish().find(" Colors saved in "), std::string::npos);
    EXPECT_EQ(waiting.ExitCode(), 0u);
    EXPECT_EQ(Bytes(tree.HostPath("AppData/struvu/colours")), file_for(steps));
}

// A user's colours file that a save did not write is passed over with one
// line; a folder that holds the name of the program's copy is never
// removed, and the save names it.
TEST(ProgramFileIdentity, WhatIsNotTakenOrRemoved) {
    TempFolderTree tree;
    tree.Folder("Program Files/STRUVU");
    tree.Folder("AppData/struvu");
    tree.Folder("Own");
    const fs::path shared = tree.HostPath("Program Files/STRUVU");
    fs::copy_file(WindowsForm(STRUVU_BINARY), shared / "struvu.exe");
    fs::copy_file(WindowsForm(STRUVU_BINARY), tree.HostPath("Own/struvu.exe"));
    tree.File("AppData/struvu/colours", {'n', 'o', 't', ' ', 'o', 'u', 'r', 's'});
    const std::string program_files = WindowsForm(tree.HostPath("Program Files"));
    const std::vector<std::string> environment = {"ProgramFiles=" + program_files, "ProgramW6432=" + program_files,
                                                  "APPDATA=" + WindowsForm(tree.HostPath("AppData"))};
    Child damaged(tree.HostPath("Program Files/STRUVU/struvu.exe"), {"/C"}, environment);
    const std::string shown = damaged.Finish();
    EXPECT_NE(shown.find(kFrameRow + " 9 on 0"), std::string::npos) << shown;
    EXPECT_NE(shown.find("struvu: " + WindowsForm(tree.HostPath("AppData")) +
                         "\\struvu\\colours was not used: it is not as long as a colours file of this program\n"),
              std::string::npos)
        << shown;

    tree.Folder("Own/struvu.exe.new");
    const std::vector<char> before = Bytes(tree.HostPath("Own/struvu.exe"));
    Child refused(tree.HostPath("Own/struvu.exe"), {"/C"});
    refused.Type(kRight + "\rx");
    const std::string said = refused.Finish();
    EXPECT_NE(said.find(" In the way: struvu.exe.new\n"), std::string::npos) << said;
    EXPECT_NE(said.find("Colors not saved: another file holds the name above. Press a key."), std::string::npos);
    EXPECT_TRUE(fs::is_directory(tree.HostPath("Own/struvu.exe.new")));
    EXPECT_EQ(Bytes(tree.HostPath("Own/struvu.exe")), before);
}

}  // namespace
