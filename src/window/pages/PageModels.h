#pragma once

#include <QObject>

#include "AccountPageModel.h"
#include "DictationPageModel.h"
#include "ExceptionsPageModel.h"
#include "HomePageModel.h"
#include "VocabularyPageModel.h"
#include "WritingPageModel.h"
#include "window/models/Profile.h"

class AccountStore;
class AuthSession;
class PendingRecordings;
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
    /// installed: the desktop's applications, for the exceptions page.
    PageModels(const Platform& platform, Settings& settings, AuthSession& auth,
               AccountStore& accountStore, const PendingRecordings& pending,
               const InstalledApplications& installed, QObject* parent = nullptr);

    /// The home page, whose buttons ask the controller.
    HomePageModel& homePage() { return m_home; }

    QObject* home() { return &m_home; }
    QObject* dictation() { return &m_dictation; }
    QObject* vocabulary() { return &m_vocabulary; }
    QObject* writing() { return &m_writing; }
    QObject* exceptions() { return &m_exceptions; }
    QObject* account() { return &m_account; }

private:
    Profile m_profile;
    HomePageModel m_home;
    DictationPageModel m_dictation;
    VocabularyPageModel m_vocabulary;
    WritingPageModel m_writing;
    ExceptionsPageModel m_exceptions;
    AccountPageModel m_account;
};
