/*
 * Keeps the program's table of commands and runs one of them from a command line. Registration
 * objects fill the table during static initialisation, before main calls runProgram, which looks
 * the command up by its first word. Help is answered before the command runs, so asking for it
 * never starts any work. What a command throws is turned into a message and an exit status here,
 * so commands need no error printing of their own.
 */
#include "command_registry.h"

#include <exception>
#include <new>
#include <ostream>
#include <stdexcept>
#include <vector>

#include "arguments.h"
#include "command_error.h"

namespace tavelmorine::command_line {
namespace {

// Built on first use, so registrations from any file's static
// initialisation find it ready.
std::vector<Command>& table() {
    static std::vector<Command> commands;
    return commands;
}

// With two commands of the same name, the one registered first is found. The pointer leads into
// the table, so it holds only until another registration makes the vector grow.
const Command* findCommand(std::string_view name) {
    for (const Command& command : table()) {
        if (command.name == name) return &command;
    }
    return nullptr;
}

void printProgramHelp(std::string_view program, std::ostream& stream) {
    stream << "Usage: " << program << " COMMAND [arguments]\n\nCommands:\n";
    for (const Command& command : table()) {
        stream << "  " << command.name << " " << command.usage << "\n      " << command.summary << "\n";
    }
    stream << "\n'" << program << " COMMAND --help' tells more about one command.\n";
}

void printCommandHelp(std::string_view program, const Command& command, std::ostream& stream) {
    if (command.help != nullptr) {
        stream << command.help(program);
        return;
    }
    stream << "usage: " << program << " " << command.name << " " << command.usage << "\n\n" << command.summary << "\n";
}

}  // namespace

// Copies the Command, but its string_views still point at the registrant's text, which must last
// as long as the table is used.
CommandRegistration::CommandRegistration(const Command& command) { table().push_back(command); }

std::span<const Command> registeredCommands() { return table(); }

int runProgram(std::string_view program, std::span<const std::string> words, std::ostream& out, std::ostream& errors) {
    if (words.empty()) {
        printProgramHelp(program, errors);
        return 2;
    }
    const std::string& name = words.front();
    if (name == "help" || name == "--help" || name == "-h") {
        printProgramHelp(program, out);
        return 0;
    }
    const Command* command = findCommand(name);
    if (command == nullptr) {
        errors << program << ": unknown command '" << name << "'\n\n";
        printProgramHelp(program, errors);
        return 2;
    }
    // Drops the command's own name; words is known not to be empty here, so the result is at worst
    // an empty span.
    const std::span<const std::string> arguments = words.subspan(1);
    if (wantsHelp(arguments)) {
        printCommandHelp(program, *command, out);
        return 0;
    }
    const std::string where = std::string(program) + " " + std::string(command->name) + ": ";
    // The order of the handlers matters: UsageError is itself a runtime_error, so placed after
    // that handler it would exit with 1 and lose the hint about --help.
    try {
        return command->run(Invocation{program, command->name, arguments});
    } catch (const UsageError& error) {
        errors << where << error.what() << "\nrun '" << program << " " << command->name << " --help' for the options\n";
        return 2;
    } catch (const std::bad_alloc&) {
        errors << where << "out of memory\n";
    } catch (const std::runtime_error& error) {
        errors << where << error.what() << "\n";
    } catch (const std::exception& error) {
        errors << where << "unexpected failure: " << error.what() << "\n";
    }
    // Reached only from the handlers that do not return, so every failure except a usage error
    // ends with 1.
    return 1;
}

}  // namespace tavelmorine::command_line
