#pragma once

class CommandRunner;
class DialogService;
class Outputs;
class RconLink;
class SharedState;

// The shared services a settings tab works with (Server, COD2 Modes, Maps,
// Weapons, COD2 other); they outlive it.
struct TabServices
{
    RconLink& link;
    SharedState& state;
    Outputs& outputs;
    DialogService& dialogs;
    CommandRunner& runner;
};
