#pragma once

// Element kinds of the machine database and the database factory CCncDB.
// See MdbTypes.h for the document schema and CXmlDB.h for the transaction rules.

#include "CXmlDB.h"

#include <QString>

#include <memory>
#include <string>

namespace CCncDB_Elem {

namespace mixin {

// Operating data of a machine component (a fixture).
class QUINTELMDB_EXPORT MachineComponent
{
public:
    virtual ~MachineComponent();

    // The status strings compared with getStatus().
    static const std::string& status_active();   // "active"
    static const std::string& status_inactive(); // "inactive"
    static const std::string& status_broken();   // "broken"

    std::string getStatus() const;
    std::string getSerialNo() const; // the factory ID

protected:
    virtual std::shared_ptr<const mdb_detail::Record> componentRecord() const = 0;
};

// Metrology data: transformation and calibration.
class QUINTELMDB_EXPORT Metrology
{
public:
    virtual ~Metrology();

    // 0 "not calibrated", 1 "calibrated", 2 "expired"; other numbers "unknown".
    static std::string getCalibrationStatusString(int calibrationStatus);
    std::string getCalibrationStatusString() const;

    int getCalibrationStatus() const;
    std::string getCalibrationDate() const; // "yyyy-MM-dd" or empty
    std::string getExpirationDate() const;  // "yyyy-MM-dd" or empty
    double getX() const;
    double getY() const;
    double getZ() const;
    double getYaw() const;
    double getPitch() const;
    double getRoll() const;

protected:
    virtual std::shared_ptr<const mdb_detail::Record> metrologyRecord() const = 0;
};

} // namespace mixin

// A plain element (type id "element").
class QUINTELMDB_EXPORT element : public CXmlDB::Elem
{
public:
    using Ptr = std::shared_ptr<element>;
    static const std::string& sTypeID();

    using CXmlDB::Elem::Elem; // made by the library only
};

// A media element (type id "media"), e.g. a document or picture; its path is getField("path").
class QUINTELMDB_EXPORT media : public CXmlDB::Elem
{
public:
    using Ptr = std::shared_ptr<media>;
    static const std::string& sTypeID();
    std::string getPath() const;

    using CXmlDB::Elem::Elem; // made by the library only
};

// A fixture (type id "fixture").
class QUINTELMDB_EXPORT fixture : public CXmlDB::Elem, public mixin::MachineComponent, public mixin::Metrology
{
public:
    using Ptr = std::shared_ptr<fixture>;
    static const std::string& sTypeID();
    // The serial number (factory ID) of the template fixture, the model for new fixtures.
    static const std::string& templateSerialNo(); // "TEMPLATE"

    std::string getImagePath() const;
    bool isTemplate() const; // getSerialNo() == templateSerialNo()

    using CXmlDB::Elem::Elem; // made by the library only

protected:
    std::shared_ptr<const mdb_detail::Record> componentRecord() const override;
    std::shared_ptr<const mdb_detail::Record> metrologyRecord() const override;
};

// A group (type id "group"): an ordered list of (key, value) members. Keys: "id" (uuid of an
// element), and the filters "identno", "name", "xquery".
class QUINTELMDB_EXPORT group : public CXmlDB::Elem
{
public:
    using Ptr = std::shared_ptr<group>;
    static const std::string& sTypeID();

    CXmlDB::MemberList getMembers() const;
    int getMemberCount() const;
    CXmlDB::Member getMember(int index) const; // throws CXmlDB::Exception when out of range
    std::string getGroupType() const;          // what the group holds, e.g. "fixture"

    using CXmlDB::Elem::Elem; // made by the library only
};

} // namespace CCncDB_Elem

// The machine database of the CNC measuring machine.
class QUINTELMDB_EXPORT CCncDB
{
public:
    // A new handle on the database file databasePath(). Throws CXmlDB::Exception when the file
    // exists but cannot be read or parsed (the message names the file and the line).
    static std::shared_ptr<CXmlDB> create();
    // A new handle on the given database file (tests and tools).
    static std::shared_ptr<CXmlDB> create(const QString& filePath);

    // The database file used by create(). The host program (and tests) set it from their
    // options / user folder; an empty path restores the default.
    static void setDatabasePath(const QString& filePath);
    static QString databasePath();
    // "machine.mdb.xml" in the folder named by the environment variable QUINTEL_DATA if set,
    // else in the current directory.
    static QString defaultDatabasePath();

    // How long a query may run in the XQuery engine (CXmlDB::query, resolveGroup) before it is
    // stopped and reported as too slow; default 5000 ms. Values below 1 ms count as 1 ms.
    static void setQueryTimeLimit(int milliseconds);
    static int queryTimeLimit();
};
