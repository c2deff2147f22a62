/*
 * Builds the XML request documents sent to the door-lock server and reads the result code out of a
 * reply, using pugixml. Each builder starts an empty document, adds a DoorRequest root whose type
 * attribute names the command, appends that command's children, and serializes it. ResultCodeOf
 * parses a reply text on its own and reads the ResultCode child of the reply's root element.
 */
#include "ClientRequest.h"

#include <pugixml.hpp>

#include <sstream>

namespace {

// Raw format with no declaration gives one line of bare elements, e.g. <DoorRequest
// type="ReadCard"/> for a read.
std::string Document(const pugi::xml_document& document) {
    std::ostringstream out;
    document.save(out, "", pugi::format_raw | pugi::format_no_declaration);
    return out.str();
}

// Called on an empty document, so the new child becomes the document element; it is returned so
// callers can append under it.
pugi::xml_node Root(pugi::xml_document& document, const char* type) {
    pugi::xml_node root = document.append_child("DoorRequest");
    root.append_attribute("type") = type;
    return root;
}

}  // namespace

std::string IssueCardRequest(const IssueCardFields& f) {
    pugi::xml_document document;
    pugi::xml_node root = Root(document, "IssueCard");
    // The server reads the children by position; the names are for people reading the traffic.
    const std::pair<const char*, std::string> children[] = {
        {"RequestID", ""},
        {"RegisterId", f.registerId},
        {"BuildingCode", f.building},
        {"FloorCode", f.floor},
        {"RoomNo", f.room},
        {"GuestName", f.guest},
        {"CheckInDate", f.checkInDate},
        {"CheckInTime", f.checkInTime},
        {"CheckOutDate", f.checkOutDate},
        {"CheckOutTime", f.checkOutTime},
        {"IsCopy", f.copy ? "1" : "0"},
    };
    // The array's order is the order on the wire, which the server depends on; RequestID always
    // goes out empty.
    for (const auto& [name, value] : children) {
        root.append_child(name).text().set(value.c_str());
    }
    return Document(document);
}

std::string ReadCardRequest() {
    pugi::xml_document document;
    Root(document, "ReadCard");
    return Document(document);
}

std::string EraseCardRequest() {
    pugi::xml_document document;
    Root(document, "EraseCard");
    return Document(document);
}

std::string ResultCodeOf(const std::string& reply) {
    pugi::xml_document document;
    // An unparseable reply gives the same empty string as a well-formed reply without ResultCode.
    if (!document.load_string(reply.c_str())) {
        return {};
    }
    return document.document_element().child("ResultCode").text().get();
}
