#pragma once

#include "XMLModelCreator.h"

// Builds a readable tree of labelled values, one item per line of text: a
// fixture with its identity, status, transformation and calibration; a group
// with its identity and, beneath a heading, the elements it resolves to (walked
// when resolveMembers is set) and a line for each filter that failed, with its
// error. The template fixture is left out.
class InspectionModelCreator final : public StandardItemModelCreator
{
public:
    InspectionModelCreator(QStandardItem* root, std::shared_ptr<CXmlDB> database);

private:
    void visitGroup(const CCncDB_Elem::group::Ptr& group) override;
    void visitFixture(const CCncDB_Elem::fixture::Ptr& fixture) override;
    void visitFailedFilter(std::string key, std::string value, const std::exception& error) override;
    void leaveGroup(const CCncDB_Elem::group::Ptr& group) override;
};
