#pragma once
// File system access for the core. Paths are Windows-1252 texts like every other text of
// the core and are converted to UTF-8 only when the operating system is called.
#include <string>
#include <string_view>

bool file_exists(std::string_view path);
// What tells one version of a file from another: its size and modification time ("" when
// it is not there).
std::string file_stamp(std::string_view path);
bool folder_exists(std::string_view path);
// Creates one folder (its parent must exist); true when it exists afterwards.
bool create_folder(std::string_view path);
// A folder for the user alone: made with mode 0700, or an existing one that is a real
// folder (not a link) of the running user, closed to others if it was open. False for
// anything else: a link, a file, or a folder another user owns.
bool own_private_folder(std::string_view path);
// True when the file belongs to the running user (a link counts as itself).
bool owned_by_user(std::string_view path);
bool delete_file(std::string_view path);
bool rename_file(std::string_view from, std::string_view to);
// Reads the whole file; false when it cannot be read.
bool read_file(std::string_view path, std::string& bytes);
// Writes the bytes to a temporary name in the same folder and renames it over the target,
// so a failed or interrupted write never destroys the previous file.
bool write_file_atomic(std::string_view path, std::string_view bytes);
// The same for files with other people's personal data: readable by the user only.
bool write_private_file_atomic(std::string_view path, std::string_view bytes);
// True when the file, links and ".." resolved, lies inside the folder (at any depth).
bool file_inside_folder(std::string_view file, std::string_view folder);
// Folder part of a path including its final separator ("" when there is none).
std::string folder_of(std::string_view path);
// File part of a path (after the last "/" or "\\").
std::string file_name_of(std::string_view path);
// Replaces the extension (from the last "." of the file part) or appends one.
std::string change_file_ext(std::string_view path, std::string_view ext);
// Absolute path of the running executable.
std::string executable_path();
