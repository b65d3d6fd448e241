/*
 * Owns the six page models by value and exposes each one through a constant QObject* property, so
 * the views read them all from one object without knowing their types. The profile model is
 * shared: the home and account pages both take it when they are built.
 */
#pragma once

#include <QObject>

#include "window/models/Profile.h"
#include "window/pages/AccountPageModel.h"
#include "window/pages/DictationPageModel.h"
#include "window/pages/ExceptionsPageModel.h"
#include "window/pages/HomePageModel.h"
#include "window/pages/VocabularyPageModel.h"
#include "window/pages/WritingPageModel.h"

// Only references to these types appear in this header, so forward declarations are enough.
class AccountStore;
class AppDelegate;
class AuthSession;
class InstalledApplications;
class Settings;
struct Platform;

// The main window's page models, handed to the views as `pages` and looked up there by the
// section's name.
class PageModels : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject* home READ home CONSTANT)
    Q_PROPERTY(QObject* dictation READ dictation CONSTANT)
    Q_PROPERTY(QObject* vocabulary READ vocabulary CONSTANT)
    Q_PROPERTY(QObject* writing READ writing CONSTANT)
    Q_PROPERTY(QObject* exceptions READ exceptions CONSTANT)
    Q_PROPERTY(QObject* account READ account CONSTANT)

public:
    PageModels(const Platform& platform, Settings& settings, AuthSession& auth,
               AccountStore& accountStore, AppDelegate& controller,
               const InstalledApplications& installed, QObject* parent = nullptr);

    // The pointers lead to members, so they stay valid as long as this object does; the properties
    // are CONSTANT because the members are never replaced.
    QObject* home() { return &m_home; }
    QObject* dictation() { return &m_dictation; }
    QObject* vocabulary() { return &m_vocabulary; }
    QObject* writing() { return &m_writing; }
    QObject* exceptions() { return &m_exceptions; }
    QObject* account() { return &m_account; }

private:
    // Keep m_profile first: members are built in declaration order, and m_home and m_account are
    // handed it in the constructor.
    Profile m_profile;
    HomePageModel m_home;
    DictationPageModel m_dictation;
    VocabularyPageModel m_vocabulary;
    WritingPageModel m_writing;
    ExceptionsPageModel m_exceptions;
    AccountPageModel m_account;
};
