#pragma once
// Shared state of one run: the data store, the prompter, the login state,
// the navigation state, and the state the project screens share (pending
// flag, chosen project, drawn-expert lists). Handed to every screen.

#include "data/DataStore.h"
#include "rules/Actor.h"
#include "rules/DrawnExpert.h"
#include "shell/Navigation.h"
#include "shell/Prompter.h"

#include <QStringList>
#include <functional>
#include <vector>

namespace shell {

class ScreenHost;

enum Role { Administrator = 0, ProjectManager = 1, CompanyLeader = 2 };

class Session {
public:
    Session(data::DataStore& store, Prompter& prompter);

    data::DataStore& store;
    Prompter& prompter;
    ScreenHost* host = nullptr;

    // Login state.
    QString account; // login_pwd Id = org_user Id
    int role = -1;
    QStringList roleNames;
    QString roleName() const { return roleNames.value(role); }
    QString operatorName() const; // staff name of the account, empty when none
    // The account and role as the rules take them.
    rules::Actor actor() const { return {account, rules::Role(role)}; }

    // Navigation.
    NavState navState = NavState::Limits;
    int navLevel = 1;

    // Project screens.
    bool newProjectPending = false;
    QString chosenProjectId;
    rules::DrawnList drawnNew; // new-project screen
    rules::DrawnList drawnUpd; // project-modification screen
    // The drawn-expert list of the project screen the navigation state belongs
    // to: the modification's states use drawnUpd, all others drawnNew.
    rules::DrawnList& drawnFor(NavState state);
    // The project each project screen draws for (its Id, or the token of the
    // unsaved new project, its client and bidders), set before it opens the
    // drawing screen; and the one the navigation state belongs to.
    rules::DrawTarget targetNew;
    rules::DrawTarget targetUpd;
    rules::DrawTarget& targetFor(NavState state);

    // Seeds of the draws: a fresh one from the operating system for each
    // draw; tests inject their own.
    rules::SeedSource seeds;

    // Ends the program after the exit routine; tests replace it.
    std::function<void()> endProgram;
};

} // namespace shell
